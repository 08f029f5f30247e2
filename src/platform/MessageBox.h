#pragma once
// Modal message boxes for errors and notices. The game calls showMessageBox
// from the main thread; it blocks until the player closes the box. When
// dialogs are switched off (automation), or no box can be shown, nothing is
// shown: callers always write their text to the log or standard error too.
// Tests replace the service with a recording one.

#include <string>

namespace platform {

enum class MessageIcon { None, Error };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void show(const std::string& title, const std::string& text, MessageIcon icon) = 0;
};

void showMessageBox(const std::string& title, const std::string& text, MessageIcon icon);

// Replaces the service (null restores the real one); returns the previous one.
MessageBoxService* setMessageBoxService(MessageBoxService* service);
void setDialogsEnabled(bool enabled);
bool dialogsEnabled();

} // namespace platform
