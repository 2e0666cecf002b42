#pragma once
// Test fixture: while alive, the calling thread is bound by the rights of
// files and folders as an ordinary user is, even when the tests run as root
// (who may write into a read-only folder): it drops the capabilities that
// override them from its effective set, and takes them back at the end.
// Nothing changes for a user who has none of them.

#include <cstdint>
#include <initializer_list>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TFolderRights {
public:
    TFolderRights()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_old) != 0)
            return;
        m_read = true;
        __user_cap_data_struct bound[2] = {m_old[0], m_old[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            bound[cap / 32].effective &= ~(uint32_t(1) << (cap % 32));
        m_set = syscall(SYS_capset, &m_header, bound) == 0;
    }
    ~TFolderRights()
    {
        if (m_set)
            syscall(SYS_capset, &m_header, m_old);
    }
    TFolderRights(const TFolderRights &) = delete;
    TFolderRights &operator=(const TFolderRights &) = delete;
    // True when the rights bind the thread now.
    bool Active() const { return m_read && (m_set || geteuid() != 0); }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_old[2]{};
    bool m_read = false, m_set = false;
};
