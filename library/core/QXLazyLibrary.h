#pragma once

// A shared library loaded when first used rather than at every start, and the
// functions resolved from it. A program that never needs the library (libcurl
// without a crash report, libpq on SQLite, libftdi1 on a PC/SC reader) does not
// carry it and what it brings.
#include <QString>

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

class TQXLazyLibrary {
public:
  // `names`: the library's file names with their SONAME version
  // ("libcurl.so.4"), tried in this order.
  TQXLazyLibrary(std::initializer_list<const char *> names);
  explicit TQXLazyLibrary(std::vector<std::string> names);
  TQXLazyLibrary(const TQXLazyLibrary &) = delete;
  TQXLazyLibrary &operator=(const TQXLazyLibrary &) = delete;

  // Loads the library on the first call, once, whichever thread calls first;
  // true when it is loaded. A loaded library stays loaded until the process
  // ends: its functions and state may be in use anywhere.
  bool Load();
  // Why the library could not be loaded (the loader's text, naming the file);
  // empty when it is loaded.
  QString Error();
  // The address of the function `name`, loading the library first; null when
  // the library or the function is missing, with the loader's text in `error`.
  void *Symbol(const char *name, QString *error = nullptr);

private:
  std::vector<std::string> m_Names;
  std::once_flag m_Once;
  void *m_Handle = nullptr;
  QString m_Error;
};

// Resolves a table of functions from one library: Complete() tells whether
// the library and every function were found, Error() the first reason if not.
class TQXLibraryFunctions {
public:
  explicit TQXLibraryFunctions(TQXLazyLibrary &library) : m_Library(library) {}

  // Sets `function` to the library's function `name` (null when missing).
  template <class Function> void operator()(Function *&function, const char *name) {
    void *address = m_Library.Symbol(name, m_Error.isEmpty() ? &m_Error : nullptr);
    function = reinterpret_cast<Function *>(address);
    m_Complete = m_Complete && address;
  }

  bool Complete() const { return m_Complete; }
  QString Error() const { return m_Error; }

private:
  TQXLazyLibrary &m_Library;
  bool m_Complete = true;
  QString m_Error;
};
