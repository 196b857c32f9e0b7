#include "report/serve/form.h"

#include <cctype>

namespace report::serve {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The parameters of a header value such as `form-data; name="report"; filename="a \"b\".log"`, by
// lower-case name; a quoted value loses its quotes and the backslashes that escape a character in it.
std::map<std::string, std::string> parameters(std::string_view value) {
  std::map<std::string, std::string> out;
  std::size_t i = value.find(';');
  while (i != std::string_view::npos && i < value.size()) {
    ++i;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    std::size_t eq = value.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string name = lower(trim(value.substr(i, eq - i)));
    std::string v;
    std::size_t j = eq + 1;
    if (j < value.size() && value[j] == '"') {
      // A quote closes the value only where the parameter ends after it: some clients send a quote
      // inside a file name unescaped.
      for (++j; j < value.size(); ++j) {
        if (value[j] == '"') {
          std::size_t k = j + 1;
          while (k < value.size() && (value[k] == ' ' || value[k] == '\t')) ++k;
          if (k == value.size() || value[k] == ';') break;
        }
        if (value[j] == '\\' && j + 1 < value.size() && (value[j + 1] == '"' || value[j + 1] == '\\')) ++j;
        v += value[j];
      }
      i = value.find(';', j);
    } else {
      std::size_t end = value.find(';', j);
      v = std::string(trim(value.substr(j, end == std::string_view::npos ? end : end - j)));
      i = end;
    }
    out.emplace(name, v);
  }
  return out;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string url_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::map<std::string, FormField>> parse_multipart(std::string_view content_type,
                                                                std::string_view body) {
  std::size_t semi = content_type.find(';');
  if (lower(trim(content_type.substr(0, semi))) != "multipart/form-data") return std::nullopt;
  std::map<std::string, std::string> params = parameters(content_type);
  auto b = params.find("boundary");
  if (b == params.end() || b->second.empty() || b->second.size() > 200) return std::nullopt;
  const std::string delimiter = "--" + b->second;
  std::size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return std::nullopt;
  std::map<std::string, FormField> fields;
  for (;;) {
    at += delimiter.size();
    if (body.substr(at, 2) == "--") return fields;  // the closing delimiter
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    std::size_t head_end = body.find("\r\n\r\n", at);
    if (head_end == std::string_view::npos) return std::nullopt;
    std::string_view head = body.substr(at, head_end - at);
    std::size_t next = body.find("\r\n" + delimiter, head_end + 4);
    if (next == std::string_view::npos) return std::nullopt;
    std::string_view content = body.substr(head_end + 4, next - head_end - 4);
    std::optional<std::string> name, file_name;
    for (std::size_t line = 0; line <= head.size();) {
      std::size_t end = head.find("\r\n", line);
      if (end == std::string_view::npos) end = head.size();
      std::string_view h = head.substr(line, end - line);
      std::size_t colon = h.find(':');
      if (colon != std::string_view::npos && lower(trim(h.substr(0, colon))) == "content-disposition") {
        std::map<std::string, std::string> p = parameters(h.substr(colon + 1));
        if (p.count("name")) name = p["name"];
        if (p.count("filename")) file_name = p["filename"];
      }
      line = end + 2;
    }
    if (name) fields.emplace(*name, FormField{std::string(content), file_name});
    at = next + 2;
  }
}

std::map<std::string, std::string> parse_urlencoded(std::string_view body) {
  std::map<std::string, std::string> out;
  while (!body.empty()) {
    std::size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    std::size_t eq = pair.find('=');
    out.emplace(url_decoded(pair.substr(0, eq)),
                eq == std::string_view::npos ? std::string() : url_decoded(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return out;
}

}  // namespace report::serve
