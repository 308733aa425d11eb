#pragma once

#include <string>

namespace Vextan::WebServices {

// What every answer of the web services says about itself.
class IWebServiceResponse {
public:
    virtual ~IWebServiceResponse() = default;
    virtual int GetResult() const = 0;
    virtual const std::string& GetMessage() const = 0;
};

} // namespace Vextan::WebServices
