#pragma once
// Who the main menu tells what happened: 0 it has slid out of the window,
// 1 Quit was clicked, 2 New Game was clicked.

class iMenu {
public:
    virtual ~iMenu() = default;
    virtual void msgMenu(int code) = 0;
};
