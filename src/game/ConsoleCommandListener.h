#pragma once
// Who the console hands an entered line to. The handler takes nothing: it
// reads the parsed command word and arguments back from the console.

class iConsoleCommandListener {
public:
    virtual ~iConsoleCommandListener() = default;
    virtual void consoleCommand() = 0;
};
