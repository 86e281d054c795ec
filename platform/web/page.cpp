// The calls into the page's script, and the sleeps that unwind to the page (Asyncify).
#include "platform/web/page.hpp"

#include <emscripten.h>

namespace fourier::page {
namespace {

// The page's script keeps the typed bytes and the terminal as Module.page (see page.js).
// The bodies below are JavaScript.
EM_JS(int, fourier_page_take_input, (unsigned char* buffer, int size),
      { return Module.page.takeInput(HEAPU8.subarray(buffer, buffer + size)); });
EM_JS(int, fourier_page_input_waiting, (), { return Module.page.inputWaiting() ? 1 : 0; });
EM_JS(void, fourier_page_write, (const char* bytes, int size),
      { Module.page.write(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, fourier_page_show_picture, (const std::uint8_t* indices, const std::uint8_t* palette), {
  Module.page.showPicture(HEAPU8.subarray(indices, indices + 640 * 350),
                          HEAPU8.subarray(palette, palette + 48));
});
EM_JS(void, fourier_page_picture_finished, (), { Module.page.pictureFinished(); });
EM_JS(void, fourier_page_offer_svg, (const char* bytes, int size),
      { Module.page.offerSvg(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, fourier_page_show_table, (const char* bytes, int size),
      { Module.page.showTable(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, fourier_page_describe_order,
      (int order, int highest, int spectrum, const char* l, int l_size, double largest,
       const char* largest_text, int largest_size, double rms, const char* rms_text, int rms_size),
      {
        Module.page.describeOrder({
          order : order,
          highest : highest,
          spectrum : spectrum != 0,
          l : UTF8ToString(l, l_size),
          largest : largest,
          largestText : UTF8ToString(largest_text, largest_size),
          rms : rms,
          rmsText : UTF8ToString(rms_text, rms_size)
        });
      });

EM_JS(void, fourier_page_offer_sound, (int order, int tone_hz),
      { Module.page.offerSound(order, tone_hz); });
EM_JS(void, fourier_page_play_sound, (const std::int16_t* samples, int count, int sample_rate),
      { Module.page.playSound(HEAP16.slice(samples >> 1, (samples >> 1) + count), sample_rate); });
EM_JS(void, fourier_page_stop_sound, (), { Module.page.stopSound(); });

// A work break: the page's events and drawing run, and the program goes on at once after them
// (a sleep of 0 ms waits for a timer, which the browser holds back 4 ms when timers nest).
EM_ASYNC_JS(void, fourier_page_work_break, (), { await Module.page.takeWorkBreak(); });

// A wait for a key that ends as soon as the page has one (or after ms milliseconds).
EM_ASYNC_JS(void, fourier_page_wait_for_input, (int ms), { await Module.page.typedOrAfter(ms); });

// The longest stretch of work without a break: with the page's own work between (its drawing,
// the terminal taking the text), the page's events then wait about a frame at most. (Shorter
// stretches slow the work down more than they shorten the wait.)
constexpr double kLongestWorkMs = 6.0;
double g_last_break_ms = 0.0;

}  // namespace

std::size_t TakeInput(std::span<unsigned char> buffer) {
  return static_cast<std::size_t>(
      fourier_page_take_input(buffer.data(), static_cast<int>(buffer.size())));
}

bool InputWaiting() {
  return fourier_page_input_waiting() != 0;
}

void Write(std::string_view utf8) {
  if (!utf8.empty()) fourier_page_write(utf8.data(), static_cast<int>(utf8.size()));
}

void ShowPicture(std::span<const std::uint8_t> indices, std::span<const std::uint8_t> palette) {
  if (indices.size() >= 640u * 350u && palette.size() >= 48) {
    fourier_page_show_picture(indices.data(), palette.data());
  }
}

void NotePictureFinished() {
  fourier_page_picture_finished();
}

void OfferSvg(std::string_view svg) {
  fourier_page_offer_svg(svg.data(), static_cast<int>(svg.size()));
}

void ShowTable(std::string_view csv) {
  fourier_page_show_table(csv.data(), static_cast<int>(csv.size()));
}

void DescribeExploredOrder(const ExploredOrder& shown) {
  const auto size = [](std::string_view text) { return static_cast<int>(text.size()); };
  fourier_page_describe_order(shown.order, shown.highest, shown.spectrum ? 1 : 0, shown.l.data(),
                              size(shown.l), shown.largest, shown.largest_text.data(),
                              size(shown.largest_text), shown.rms, shown.rms_text.data(),
                              size(shown.rms_text));
}

void OfferSound(int order, int tone_hz) {
  fourier_page_offer_sound(order, tone_hz);
}

void PlaySound(std::span<const std::int16_t> samples, int sample_rate) {
  fourier_page_play_sound(samples.data(), static_cast<int>(samples.size()), sample_rate);
}

void StopSound() {
  fourier_page_stop_sound();
}

void Sleep(int ms) {
  emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0));
  g_last_break_ms = emscripten_get_now();
}

void SleepUntilTyped(int ms) {
  fourier_page_wait_for_input(ms > 0 ? ms : 0);
  g_last_break_ms = emscripten_get_now();
}

void WorkBreakIfDue() {
  if (emscripten_get_now() - g_last_break_ms < kLongestWorkMs) return;
  fourier_page_work_break();
  g_last_break_ms = emscripten_get_now();
}

}  // namespace fourier::page
