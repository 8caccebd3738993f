// Writes the transcript's JSON lines (see transcript.h). Texts arrive as
// UTF-8 and are escaped by the JSON rules; nothing else is changed, so the
// runner sees exactly what the program under test showed.
#include "transcript.h"

std::string JsonQuoted(const std::string& utf8) {
  std::string out = "\"";
  // Unsigned, because as signed chars the UTF-8 bytes from 0x80 up would be negative and pass the
  // 0x20 test below as control characters.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", c);
          out += code;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

JsonLine::JsonLine(const char* event) : body_("{") { text("event", event); }

void JsonLine::key(const char* name) {
  // The body starts as "{", so a longer one already holds a member and needs a comma before the
  // next.
  if (body_.size() > 1) body_ += ",";
  body_ += JsonQuoted(name) + ":";
}

JsonLine& JsonLine::text(const char* name, const std::string& value) {
  key(name);
  body_ += JsonQuoted(value);
  return *this;
}

JsonLine& JsonLine::number(const char* name, long long value) {
  key(name);
  body_ += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::list(const char* name, const std::vector<std::string>& values) {
  key(name);
  body_ += "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) body_ += ",";
    body_ += JsonQuoted(values[i]);
  }
  body_ += "]";
  return *this;
}

JsonLine& JsonLine::flag(const char* name, bool value) {
  key(name);
  body_ += value ? "true" : "false";
  return *this;
}

bool Transcript::Open(const wchar_t* path) {
  if (!path || std::wstring(path) == L"-") return true;
  // Binary mode keeps "\n" from being written as "\r\n".
  out_ = _wfopen(path, L"wb");
  // When the file cannot be opened, out_ goes back to standard output, so Write still has a
  // stream, and the false result tells the caller.
  if (!out_) out_ = stdout;
  return out_ != stdout;
}

void Transcript::Write(const JsonLine& line) {
  std::string text = line.finish() + "\n";
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}
