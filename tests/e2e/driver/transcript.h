// The driver's transcript: one JSON object per line for every event it
// sees or causes (start, box, press, exit, timeout, killed, error). The
// Python runner reads these lines and asserts on them; each line is
// flushed at once so a killed run still leaves a complete record.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

class JsonLine {
 public:
  explicit JsonLine(const char* event);
  JsonLine& text(const char* key, const std::string& value);
  JsonLine& number(const char* key, long long value);
  JsonLine& list(const char* key, const std::vector<std::string>& values);
  JsonLine& flag(const char* key, bool value);
  std::string finish() const { return body_ + "}"; }

 private:
  void key(const char* name);
  std::string body_;
};

std::string JsonQuoted(const std::string& utf8);

class Transcript {
 public:
  bool Open(const wchar_t* path);  // nullptr or "-": standard output
  void Write(const JsonLine& line);

 private:
  FILE* out_ = stdout;
};
