#pragma once

// While it lives, no file of this process can grow beyond Bytes: a larger
// write ends short or fails (EFBIG), for root too, where folder permissions
// prove nothing. The signal such a write raises is ignored meanwhile.
#include <sys/resource.h>

#include <csignal>

namespace qxtest {

class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    m_Signal = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_Previous);
    rlimit limit = m_Previous;
    limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_Previous);
    std::signal(SIGXFSZ, m_Signal);
  }
  TFileSizeLimit(const TFileSizeLimit &) = delete;
  TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
  rlimit m_Previous{};
  void (*m_Signal)(int) = nullptr;
};

} // namespace qxtest
