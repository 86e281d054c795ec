// The page's terminal as an 80-column text output.
#include "platform/web/page_output.hpp"

#include "platform/web/page.hpp"

namespace fourier {

void PageOutput::Clear() {
  text_.Clear(pending_);
}

void PageOutput::Write(std::string_view utf8) {
  text_.Write(utf8, pending_);
}

bool PageOutput::WriteRaw(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') pending_ += '\r';
    pending_ += c;
  }
  Flush();
  return true;
}

void PageOutput::Flush() {
  page::Write(pending_);
  pending_.clear();
}

}  // namespace fourier
