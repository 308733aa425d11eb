/*
 * Converts the player's progress to and from an NRBF byte stream. Decode reads the bytes into an
 * object graph, checks the root record against a fixed schema, then follows references to the skin
 * list and on to that list's array; a failed check returns nullopt with a reason, so a caller gets
 * no half-filled record. Encode writes the same shape, and the two must change together, because
 * Decode rejects a record with a member more or less.
 */
#include "minigame/PlayerData.h"

#include "minigame/kit/NrbfReader.h"
#include "minigame/kit/NrbfWriter.h"

#include <cmath>
#include <fmt/format.h>

namespace Zentrel::Minigame {

using TreskCasualGameKit::NrbfMember;
using TreskCasualGameKit::NrbfObject;
using TreskCasualGameKit::NrbfWriter;

namespace {

// The dot is part of the suffix compared, so "Game.PlayerData" passes while "MyPlayerData" does
// not.
bool IsPlayerDataName(const std::string& name) {
    const std::string plain = PlayerData::ClassName;
    return name == plain || (name.size() > plain.size() && name.ends_with("." + plain));
}

} // namespace

std::optional<PlayerData> PlayerData::Decode(const std::string& bytes, std::string* error) {
    // Lets each check below end in a single return; the reason is dropped when the caller passed
    // no `error`.
    auto fail = [&](std::string reason) -> std::optional<PlayerData> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    std::string readError;
    auto graph = TreskCasualGameKit::NrbfReader::Read(bytes, &readError);
    if (!graph) return fail(readError);
    const NrbfObject* root = graph->Root();
    if (!root) return fail("the root object is missing");
    if (root->kind != NrbfObject::Kind::Class || !IsPlayerDataName(root->className))
        return fail(fmt::format("the stored object is a '{}', not a PlayerData", root->className));

    static const std::vector<std::pair<std::string, NrbfMember::Kind>> schema = {
        {"score", NrbfMember::Kind::Int32},          {"highScore", NrbfMember::Kind::Int32},
        {"cash", NrbfMember::Kind::Single},          {"unlockedSkinItems", NrbfMember::Kind::Reference},
        {"selectedSkinID", NrbfMember::Kind::Int32}, {"soundSetting", NrbfMember::Kind::Boolean},
    };
    // An equal count, together with the lookup of every schema name below, rules out members the
    // schema does not know.
    if (root->members.size() != schema.size())
        return fail(fmt::format("PlayerData has {} members, not {}", root->members.size(), schema.size()));
    // The reads after this loop dereference Member() without a null test and pick the typed field
    // directly, so presence and kind must both be settled here.
    for (auto& [name, kind] : schema) {
        const NrbfMember* m = root->Member(name);
        if (!m) return fail(fmt::format("member '{}' is missing", name));
        if (m->kind != kind) return fail(fmt::format("member '{}' has the wrong type", name));
    }

    PlayerData data;
    data.score = root->Member("score")->int32;
    data.highScore = root->Member("highScore")->int32;
    data.cash = root->Member("cash")->single;
    // Game code adds to this balance and saves it again; a NaN or infinity would survive those
    // sums and be written back.
    if (!std::isfinite(data.cash)) return fail("the cash value is not a finite number");
    data.selectedSkinID = root->Member("selectedSkinID")->int32;
    data.soundSetting = root->Member("soundSetting")->boolean;

    // The member holds only an object id. The list is a record of its own, and its `_items` member
    // is in turn a reference to the array.
    const NrbfObject* list = graph->Find(root->Member("unlockedSkinItems")->reference);
    if (!list || list->kind != NrbfObject::Kind::Class) return fail("the skin list is missing");
    const NrbfMember* items = list->Member("_items");
    const NrbfMember* size = list->Member("_size");
    const NrbfMember* version = list->Member("_version");
    if (list->members.size() != 3 || !items || !size || !version ||
        items->kind != NrbfMember::Kind::Reference || size->kind != NrbfMember::Kind::Int32 ||
        version->kind != NrbfMember::Kind::Int32)
        return fail("the skin list is not a list of 32-bit integers");
    const NrbfObject* array = graph->Find(items->reference);
    if (!array || array->kind != NrbfObject::Kind::Int32Array)
        return fail("the skin list's array is missing");
    if (size->int32 < 0 || static_cast<std::size_t>(size->int32) > array->items.size())
        return fail(
            fmt::format("the skin list claims {} items in an array of {}", size->int32, array->items.size()));
    // The array may be longer than the list, as a List keeps spare capacity: with `_size` 2 and an
    // array of 4, only the first two ids are taken.
    data.unlockedSkinItems.assign(array->items.begin(), array->items.begin() + size->int32);
    return data;
}

std::string PlayerData::Encode() const {
    // Object ids as the earlier versions numbered them: the record 1, its library 2, the list
    // 3 and the list's array 4.
    NrbfWriter w;
    w.Header(1);
    w.Library(2, LibraryName);
    using M = NrbfWriter::MemberInfo;
    // The closing 2 ties the class to the library record written just before. The list further
    // down is a system class and names no library.
    w.ClassWithMembersAndTypes(1, ClassName,
                               {M{"score", {NrbfWriter::Primitive, NrbfWriter::Int32, {}, 0}},
                                M{"highScore", {NrbfWriter::Primitive, NrbfWriter::Int32, {}, 0}},
                                M{"cash", {NrbfWriter::Primitive, NrbfWriter::Single, {}, 0}},
                                M{"unlockedSkinItems", {NrbfWriter::SystemClass, 0, ListClassName, 0}},
                                M{"selectedSkinID", {NrbfWriter::Primitive, NrbfWriter::Int32, {}, 0}},
                                M{"soundSetting", {NrbfWriter::Primitive, NrbfWriter::Boolean, {}, 0}}},
                               2);
    // Values carry no names in the stream, so they must follow the order declared above. Swapping
    // score and highScore would go unnoticed by Decode, since both are Int32.
    w.Int32Value(score);
    w.Int32Value(highScore);
    w.SingleValue(cash);
    // Only the list's id goes here; the list itself follows once this record's values are
    // complete.
    w.MemberReference(3);
    w.Int32Value(selectedSkinID);
    w.BooleanValue(soundSetting);
    w.SystemClassWithMembersAndTypes(3, ListClassName,
                                     {M{"_items", {NrbfWriter::PrimitiveArray, NrbfWriter::Int32, {}, 0}},
                                      M{"_size", {NrbfWriter::Primitive, NrbfWriter::Int32, {}, 0}},
                                      M{"_version", {NrbfWriter::Primitive, NrbfWriter::Int32, {}, 0}}});
    w.MemberReference(4);
    w.Int32Value(static_cast<std::int32_t>(unlockedSkinItems.size()));
    // This is `_version`, which also gets the count. Decode checks its type but does not use its
    // value.
    w.Int32Value(static_cast<std::int32_t>(unlockedSkinItems.size()));
    w.Int32Array(4, unlockedSkinItems);
    w.MessageEnd();
    return w.bytes();
}

} // namespace Zentrel::Minigame
