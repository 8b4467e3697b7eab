#pragma once

// While it lives, the calling thread is bound by file permissions even when it
// runs as root: it gives up the capabilities that override them, and takes
// them back at the end. Without those capabilities it changes nothing.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qxtest {

class TWithoutFileOverrides {
public:
  TWithoutFileOverrides() {
    if (syscall(SYS_capget, &m_Header, m_Saved) != 0)
      return;
    __user_cap_data_struct reduced[2] = {m_Saved[0], m_Saved[1]};
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      reduced[capability / 32].effective &= ~(1u << (capability % 32));
    m_Changed = syscall(SYS_capset, &m_Header, reduced) == 0;
  }
  ~TWithoutFileOverrides() {
    if (m_Changed)
      syscall(SYS_capset, &m_Header, m_Saved);
  }
  TWithoutFileOverrides(const TWithoutFileOverrides &) = delete;
  TWithoutFileOverrides &operator=(const TWithoutFileOverrides &) = delete;

private:
  __user_cap_header_struct m_Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_Saved[2]{};
  bool m_Changed = false;
};

} // namespace qxtest
