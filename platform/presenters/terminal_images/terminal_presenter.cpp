// Pictures in the terminal: the protocol detected or forced, the size that fits, shown below
// the text and shown again when asked.
// and after a stop.
#include "platform/presenters/terminal_images/terminal_presenter.hpp"

#include <chafa.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/presenters/terminal_images/symbol_text.hpp"
#include "platform/presenters/window/title_texts.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace fourier {

namespace {

// Long enough for a terminal on this machine or nearby; one that says nothing in that time has
// no answer to give (or none worth the wait).
constexpr int kAnswerWaitMs = 100;

// The parameters of the device attributes' answer (ESC [ ? class ; attribute ... c), or none.
std::optional<std::vector<std::string_view>> DeviceAttributes(std::string_view answers) {
  for (std::size_t at = 0; (at = answers.find("\x1b[?", at)) != std::string_view::npos; ++at) {
    const std::size_t start = at + 3;
    const std::size_t end = answers.find_first_not_of("0123456789;", start);
    if (end == std::string_view::npos || answers[end] != 'c') continue;
    std::vector<std::string_view> parameters;
    for (std::size_t from = start; from <= end;) {
      const std::size_t next = std::min(answers.find(';', from), end);
      parameters.push_back(answers.substr(from, next - from));
      from = next + 1;
    }
    return parameters;
  }
  return std::nullopt;
}

// Whether a terminal of that TERM has a title: the Linux console would print the title's text,
// and a real VT has none.
bool HasTitle(const char* term) {
  const std::string_view name = term != nullptr ? term : "";
  return !name.empty() && name != "linux" && !name.starts_with("vt");
}

}  // namespace

bool AnswersComplete(std::string_view answers) noexcept {
  return DeviceAttributes(answers).has_value();
}

std::optional<TerminalProtocol> ProtocolOfAnswers(std::string_view answers) {
  if (answers.find("\x1b_Gi=31;OK\x1b\\") != std::string_view::npos) {
    return TerminalProtocol::kKitty;
  }
  const std::optional<std::vector<std::string_view>> attributes = DeviceAttributes(answers);
  // The first parameter is the terminal's class (VT132's is 4): the attributes follow it.
  if (attributes &&
      std::find(attributes->begin() + 1, attributes->end(), "4") != attributes->end()) {
    return TerminalProtocol::kSixel;
  }
  return std::nullopt;
}

std::string AskTerminal(TextOutput& terminal, ModuleKeys& keys, int output_fd) {
  // The answers are copied here, on this side of the module's boundary.
  class Answers final : public ModuleKeys::AnswerSink {
   public:
    void Take(std::string_view answers) noexcept override {
      CaughtInModule([&] { text.assign(answers); });
    }
    std::string text;
  };
  if (!keys.IsTerminalOf(output_fd)) return {};
  terminal.WriteRaw(kPixelProtocolQuestion);
  Answers answers;
  keys.ReadAnswers(kAnswerWaitMs, AnswersComplete, answers);
  return std::move(answers.text);
}

TerminalAbilities DetectTerminal(std::optional<TerminalProtocol> forced,
                                 const std::function<std::string()>& ask) {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  TerminalAbilities abilities;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    abilities.colours = TerminalColours::kTrueColour;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) {
    abilities.colours = TerminalColours::k256;
  }
  if (forced) {
    abilities.protocol = *forced;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    abilities.protocol = TerminalProtocol::kKitty;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
    abilities.protocol = TerminalProtocol::kSixel;
  } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
    abilities.protocol = TerminalProtocol::kIterm2;
  } else if (ask) {
    abilities.protocol = ProtocolOfAnswers(ask()).value_or(TerminalProtocol::kSymbols);
  }
  chafa_term_info_unref(info);
  abilities.titled = HasTitle(std::getenv("TERM"));
  return abilities;
}

TerminalSize QueryTerminalSize(int fd) {
  TerminalSize size;
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
    size.width_px = window.ws_xpixel;
    size.height_px = window.ws_ypixel;
  }
  return size;
}

TerminalPresenter::TerminalPresenter(TextOutput& terminal, int fd, bool is_terminal,
                                     TerminalAbilities abilities)
    : terminal_(terminal), fd_(fd), is_terminal_(is_terminal), abilities_(abilities) {}

bool TerminalPresenter::Start() {
  return is_terminal_;
}

void TerminalPresenter::ModeSet(const Screen&) {
  // Setting the graphics mode cleared the screen: so does the terminal, images included.
  std::string clear = "\x1b[H\x1b[2J";
  if (abilities_.protocol == TerminalProtocol::kKitty) clear += "\x1b_Ga=d,q=2\x1b\\";
  terminal_.WriteRaw(clear);
  shown_current_ = false;
}

void TerminalPresenter::PictureFinished(const Screen& screen, std::string_view) {
  Show(screen);
}

void TerminalPresenter::OrderShown(int order, int highest, OrderView view) {
  if (!abilities_.titled || text_codeset_ == nullptr) return;
  // The terminal's own title goes onto its title stack first (where it has one).
  std::string title = title_saved_ ? "" : "\x1b[22;2t";
  title_saved_ = true;
  const TitleSigns signs =
      text_codeset_->terminal_is_utf8() ? TitleSigns::kUnicode : TitleSigns::kAscii;
  title += "\x1b]2;" +
           text_codeset_->FromUtf8(view == OrderView::kExplored
                                       ? ExploredOrderTitle(order, highest, signs, formula_)
                                       : OrderTitle(order, highest, formula_)) +
           "\x1b\\";
  TitleSaved(fd_);
  terminal_.WriteRaw(title);
}

void TerminalPresenter::Changed(const Screen& screen) {
  shown_current_ = false;
  Show(screen);
}

void TerminalPresenter::Waiting(const Screen& screen) {
  if (!shown_current_) Show(screen);
}

void TerminalPresenter::RunEnded(const Screen& screen, int) {
  if (!shown_current_) Show(screen);
  if (title_saved_) {
    terminal_.WriteRaw("\x1b[23;2t");
    TitleRestored();
  }
}

void TerminalPresenter::Poll(const Screen& screen) {
  // Both are taken: a resize and a return from a stop each call for one new showing.
  const bool resized = TakeResizeSignal();
  const bool continued = TakeContinueSignal();
  if (resized || continued) Redraw(screen);
}

void TerminalPresenter::Redraw(const Screen& screen) {
  ModeSet(screen);
  Show(screen);
}

std::string TerminalPresenter::Encode(const Screen& screen, int& rows_used) {
  const TerminalSize size = QueryTerminalSize(fd_);
  const int free_rows = std::max(1, size.rows - 1);  // a row for the prompt below
  if (abilities_.protocol == TerminalProtocol::kSymbols) {
    // Cells are about twice as tall as wide unless the terminal says otherwise; the picture
    // keeps the 4:3 shape of the display it was made for.
    const double cell_aspect =
        size.width_px > 0 && size.height_px > 0
            ? (double(size.height_px) / size.rows) / (double(size.width_px) / size.columns)
            : 2.0;
    const SymbolCells cells = FitSymbolCells(size.columns, free_rows, cell_aspect);
    rows_used = cells.rows;
    if (text_codeset_ == nullptr) {
      return EncodeSymbols(screen.pixels(), kScreenWidth, kScreenHeight, cells.columns, cells.rows,
                           abilities_.colours);
    }
    // Symbols blur the letters: the texts come as characters instead.
    return EncodeSymbols(PixelsWithoutTexts(screen), kScreenWidth, kScreenHeight, cells.columns,
                         cells.rows, abilities_.colours) +
           TextOverSymbols(screen, cells.columns, cells.rows, abilities_.colours, *text_codeset_);
  }
  // A terminal that reports fewer pixels than rows does not know its cells' height.
  const int reported_height = size.height_px / size.rows;
  const int cell_height = reported_height > 0 ? reported_height : 16;
  const PixelScale scale =
      size.width_px > 0 ? ChoosePixelScale(size.width_px, free_rows * cell_height) : PixelScale{};
  const ScaledPicture picture =
      ScalePicture(screen.pixels(), kScreenWidth, kScreenHeight, scale.x, scale.y);
  rows_used = (picture.height + cell_height - 1) / cell_height;
  switch (abilities_.protocol) {
    case TerminalProtocol::kKitty:
      return EncodeKitty(picture);
    case TerminalProtocol::kSixel:
      return EncodeSixel(picture);
    default:
      return EncodeIterm2(picture);
  }
}

void TerminalPresenter::Show(const Screen& screen) {
  // Drawn from the top-left corner each time, so a new showing replaces the last in place; the
  // cursor is left on the line below the picture.
  int rows = 0;
  std::string out = "\x1b[H";
  if (abilities_.protocol == TerminalProtocol::kKitty) out += "\x1b_Ga=d,q=2\x1b\\";
  out += Encode(screen, rows);
  out += "\x1b[" + std::to_string(rows + 1) + ";1H";
  terminal_.WriteRaw(out);
  shown_current_ = true;
}

}  // namespace fourier
