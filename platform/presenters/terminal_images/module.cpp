// The entry point by which the program makes a terminal presenter from the loaded module.
#include "platform/presenters/presenter_modules.hpp"
#include "platform/presenters/terminal_images/terminal_presenter.hpp"

FOURIER_MODULE_ENTRY fourier::PictureObserver* FourierMakeTerminalPresenter(
    const fourier::ModuleContext& context, const std::optional<fourier::TerminalProtocol>& protocol,
    bool only_with_pixels) noexcept {
  using namespace fourier;
  return MadeInModule([&]() -> std::unique_ptr<PictureObserver> {
    // Found once: auto may come back for symbols after a window failed, and the terminal is
    // asked no second time.
    static const TerminalAbilities abilities = DetectTerminal(protocol, [&context] {
      return AskTerminal(context.terminal, context.keys, context.output_fd);
    });
    if (only_with_pixels && abilities.protocol == TerminalProtocol::kSymbols) return nullptr;
    auto presenter = std::make_unique<TerminalPresenter>(context.terminal, context.output_fd,
                                                         context.output_is_terminal, abilities);
    presenter->ShowTextIn(context.codeset);
    return presenter;
  });
}
