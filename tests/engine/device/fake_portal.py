'''A desktop portal for tests: FileChooser.OpenFile and OpenURI.OpenURI.

Loaded by python-dbusmock (`python3 -m dbusmock --template fake_portal.py -p JSON`) on a
private session bus. Parameters: "record" (a file that gets one JSON line per call),
"uri" (what OpenFile answers, none for an empty answer), "chooser_code" and "openuri_code"
(the Response codes: 0 done, 1 cancelled, 2 failed), "silent" (OpenFile never answers).
'''
import json

import dbus
from dbusmock.mockobject import objects

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.FileChooser'
SYSTEM_BUS = False


def load(mock, parameters):
    record = parameters.get('record')

    def note(entry):
        if record:
            with open(record, 'a', encoding='utf-8') as f:
                f.write(json.dumps(entry) + '\n')

    def answer(self, options, code, results):
        # Answered before the method returns: the caller must listen before calling.
        path = '/org/freedesktop/portal/desktop/request/mock/' + str(options.get('handle_token', 'none'))
        if path not in objects:
            self.AddObject(path, 'org.freedesktop.portal.Request', {}, [])
        objects[path].EmitSignal('org.freedesktop.portal.Request', 'Response', 'ua{sv}',
                                 [dbus.UInt32(code), dbus.Dictionary(results, signature='sv')])
        return dbus.ObjectPath(path)

    def open_file(self, parent, title, options):
        filters = [[str(name), [[int(kind), str(pattern)] for kind, pattern in patterns]]
                   for name, patterns in options.get('filters', [])]
        note({'method': 'OpenFile', 'title': str(title), 'multiple': bool(options.get('multiple', True)),
              'token': str(options.get('handle_token', '')), 'filters': filters})
        if parameters.get('silent'):
            return dbus.ObjectPath('/org/freedesktop/portal/desktop/request/mock/silent')
        uri = parameters.get('uri')
        results = {'uris': dbus.Array([uri], signature='s')} if uri else {}
        return answer(self, options, parameters.get('chooser_code', 0), results)

    def open_uri(self, parent, uri, options):
        note({'method': 'OpenURI', 'uri': str(uri)})
        return answer(self, options, parameters.get('openuri_code', 0), {})

    mock.AddMethod(MAIN_IFACE, 'OpenFile', 'ssa{sv}', 'o', open_file)
    mock.AddMethod('org.freedesktop.portal.OpenURI', 'OpenURI', 'ssa{sv}', 'o', open_uri)
