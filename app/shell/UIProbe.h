#pragma once

// A test hook for tests and benchmarks of the whole program: when the
// environment variable QX_UI_PROBE names a socket, the program listens on it
// and answers one line per request line. Without the variable nothing is
// opened. Widgets are named by their object names, top-level window first
// (FMain/FSimpleValueCard/PCardValue); a text answer has its line ends as "\n".
//
//   ready              "1" once the start-up has ended, else "0"
//   wait-ready         answers "1" when the start-up ends
//   title              the main window's title
//   text PATH          the text of a label, button, edit, group box or tab widget
//   visible PATH       "1" when the widget is visible
//   click PATH         clicks a button or triggers an action, from the event loop
//   set PATH TEXT      puts TEXT into an edit
//   cell PATH R C      the text of the cell in row R, column C of an item view (or of a
//                      widget's model, such as the action lists')
//   cell PATH R C TEXT types TEXT into that cell's editor (a choice: picks it) and presses Enter
//   show PATH          shows the page PATH in its page controls, as a click on its tab
//   modal              the message of the modal window in front, or "-"
//   press TEXT         clicks the button TEXT of the modal window in front
//   resize W H         the main window's size
//   grab FILE          a PNG of the screen; grab-window FILE of the main window
//   close              closes the main window
class QWidget;

// Starts the hook when QX_UI_PROBE is set; `main` is the main window.
void StartUIProbe(QWidget *main);
