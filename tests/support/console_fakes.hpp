// Stand-ins for the keyboard, the text output and the clock, so that the console runs on strings.
#pragma once

#include <string>
#include <vector>

#include "platform/text_console/console.hpp"
#include "platform/text_console/keys.hpp"
#include "platform/text_console/utf8.hpp"

namespace fourier::testing {

// Keys decoded from a byte string, then the end of input. Typed ahead, they are all there
// before anything waits for them; otherwise each arrives when the console waits for a key.
class StringKeys : public KeySource {
 public:
  explicit StringKeys(const std::string& bytes, bool typed_ahead = false)
      : codeset_("UTF-8"), decoder_(codeset_), typed_ahead_(typed_ahead) {
    for (const char b : bytes) decoder_.Feed(static_cast<unsigned char>(b));
    decoder_.Flush();
  }
  std::optional<Key> Read() override {
    const std::optional<Key> key = decoder_.Take();
    return key ? *key : Key::End();
  }
  std::optional<Key> ReadIfReady() override { return typed_ahead_ ? Read() : std::optional<Key>(); }

 private:
  Codeset codeset_;
  KeyDecoder decoder_;
  bool typed_ahead_;
};

// An 80-column text screen that keeps what was written, as a person would see it.
class RecordingOutput : public TextOutput {
 public:
  void Clear() override {
    rows_.assign(1, std::u32string());
    column_ = 0;
    ++clears;
  }
  void Write(std::string_view utf8) override {
    written += utf8;
    ForEachCharacter(utf8, [this](char32_t c) { Put(c); });
  }
  void Flush() override {}

  // The visible rows (UTF-8), trailing blanks removed.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::u32string row : rows_) {
      row.erase(row.find_last_not_of(U' ') + 1);
      std::string utf8;
      for (const char32_t c : row) utf8 += EncodeUtf8(c);
      rows.push_back(utf8);
    }
    return rows;
  }

  std::string written;  // every byte, in order
  int clears = 0;

 private:
  // One character in the cell under the cursor: the columns count characters.
  void Put(char32_t c) {
    if (c == '\n') return NewRow();
    if (c == '\b') {
      if (column_ > 0) {
        --column_;
      } else if (rows_.size() > 1) {
        rows_.pop_back();  // the cursor's row stays; an empty row below is dropped
        column_ = kConsoleColumns - 1;
      }
      return;
    }
    std::u32string& row = rows_.back();
    if (row.size() <= static_cast<std::size_t>(column_)) row.resize(column_ + 1, U' ');
    row[column_] = c;
    if (++column_ == kConsoleColumns) NewRow();
  }
  void NewRow() {
    rows_.emplace_back();
    column_ = 0;
  }

  std::vector<std::u32string> rows_{1};
  int column_ = 0;
};

class FakeClock : public Clock {
 public:
  void SleepMs(int ms) override { sleeps.push_back(ms); }
  std::vector<int> sleeps;
};

}  // namespace fourier::testing
