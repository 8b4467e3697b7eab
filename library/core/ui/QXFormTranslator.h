#pragma once

// Translates the texts that forms set as plain literals (captions, buttons,
// group boxes, menus, tabs, tree headers, tool tips, the choices of combo
// boxes, read-only memos) when a window is shown
// and when the language changes, from the context "Forms" of the installed
// translations; the German text is kept so that a later switch starts from it.
// Texts that code set from resource strings are translated again from their
// own context when the language changes.
class QWidget;

// Installs the translator on the application (once).
void InstallFormTranslator();
// Translates the texts of Window and its children now.
void TranslateForm(QWidget *Window);
