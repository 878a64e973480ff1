#pragma once
// The last screen: the program's name with its credit and the greetings.
// It stays up after the program has ended.
namespace flintapp {

// Draws the farewell screen; leaves the cursor at (1, 24).
void show_farewell();

}  // namespace flintapp
