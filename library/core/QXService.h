#pragma once

// A process-wide service: the object of type T that its owner installed, for
// as long as the installation lives. Owners (the services of each layer
// and the application's root) build their services in a fixed order, install
// them, and uninstall them in the reverse order; nothing is created on first
// use. An installation made while another one is in place covers it until it
// ends, so a test can build fresh services over the ones its program provides.
//
//   class TServices {
//     TQXOwnedService<TGlobalSettings> m_GlobalSettings;   // Install(...) in the constructor
//   };
//   TGlobalSettings *GlobalSettings() { return QXService<TGlobalSettings>(); }
//
// The slot is read atomically: threads that trace may ask for the loggers.
#include <atomic>
#include <memory>

template <class T> class TQXInstalledService {
public:
  explicit TQXInstalledService(T &Service) : m_Service(&Service), m_Previous(Slot().exchange(&Service)) {}
  // Puts back the service that was installed before, unless a later
  // installation is still in place (then that one keeps the slot).
  ~TQXInstalledService() {
    T *expected = m_Service;
    Slot().compare_exchange_strong(expected, m_Previous);
  }
  TQXInstalledService(const TQXInstalledService &) = delete;
  TQXInstalledService &operator=(const TQXInstalledService &) = delete;

  static T *Current() { return Slot().load(std::memory_order_acquire); }

private:
  static std::atomic<T *> &Slot() {
    static std::atomic<T *> slot{nullptr};
    return slot;
  }

  T *m_Service;
  T *m_Previous;
};

// The installed service of type T, or null.
template <class T> T *QXService() {
  return TQXInstalledService<T>::Current();
}

// A service its holder owns and installs: installed after it is built,
// uninstalled before it is freed (by Reset, or at the latest by the holder's end).
template <class T> class TQXOwnedService {
public:
  TQXOwnedService() = default;
  ~TQXOwnedService() { Reset(); }
  TQXOwnedService(const TQXOwnedService &) = delete;
  TQXOwnedService &operator=(const TQXOwnedService &) = delete;

  void Install(std::unique_ptr<T> Object) {
    Reset();
    m_Object = std::move(Object);
    m_Installed = std::make_unique<TQXInstalledService<T>>(*m_Object);
  }
  void Reset() {
    m_Installed.reset();
    m_Object.reset();
  }
  T *Get() const { return m_Object.get(); }
  T &operator*() const { return *m_Object; }
  T *operator->() const { return m_Object.get(); }

private:
  std::unique_ptr<T> m_Object;
  std::unique_ptr<TQXInstalledService<T>> m_Installed;
};
