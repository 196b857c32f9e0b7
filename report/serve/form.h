// The bodies of the robot's two forms: multipart/form-data (the upload) and
// application/x-www-form-urlencoded (the judges' buttons), read into named fields.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace report::serve {

struct FormField {
  std::string value;
  std::optional<std::string> file_name;  // the filename of a file part, as the client sent it
};

// The fields of a multipart body whose Content-Type is content_type; nullopt when it is not
// multipart/form-data with a boundary or the body is not framed by it. A field given twice keeps its first.
std::optional<std::map<std::string, FormField>> parse_multipart(std::string_view content_type,
                                                                std::string_view body);

// The fields of "a=1&b=%20x+y", decoded; a name given twice keeps its first value.
std::map<std::string, std::string> parse_urlencoded(std::string_view body);

}  // namespace report::serve
