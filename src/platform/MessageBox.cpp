/*
 * Routes every message box through one replaceable service pointer, which starts at an SDL-backed
 * service; only that service checks the dialogs switch, so a replacement service receives calls
 * even with dialogs off.
 */
#include "platform/MessageBox.h"

#include <SDL.h>

namespace platform {

namespace {

class SdlMessageBox final : public MessageBoxService {
public:
    void show(const std::string& title, const std::string& text, MessageIcon icon) override {
        if (!dialogsEnabled()) return;
        const Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : 0;
        SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr);
    }
};

SdlMessageBox realService;
MessageBoxService* current = &realService;
bool dialogs = true;

} // namespace

void showMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    current->show(title, text, icon);
}

MessageBoxService* setMessageBoxService(MessageBoxService* service) {
    MessageBoxService* previous = current;
    // Null maps back to the built-in service, so current is never null.
    current = service ? service : &realService;
    return previous;
}

void setDialogsEnabled(bool enabled) { dialogs = enabled; }
bool dialogsEnabled() { return dialogs; }

} // namespace platform
