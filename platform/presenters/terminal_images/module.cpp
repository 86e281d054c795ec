// The entry point by which the program makes a terminal presenter from the loaded module.
#include "platform/presenters/presenter_modules.hpp"
#include "platform/presenters/terminal_images/terminal_presenter.hpp"

extern "C" fourier::PictureObserver* FourierMakeTerminalPresenter(
    const fourier::PresenterContext& context,
    const std::optional<fourier::TerminalProtocol>& protocol, bool only_with_pixels) {
  using namespace fourier;
  const TerminalAbilities abilities = DetectTerminal(protocol);
  if (only_with_pixels && abilities.protocol == TerminalProtocol::kSymbols) return nullptr;
  auto* presenter = new TerminalPresenter(context.terminal, context.output_fd,
                                          context.output_is_terminal, abilities);
  presenter->ShowTextIn(context.codeset);
  return presenter;
}
