// The calling thread held to the files' permission bits while this lives, as
// a player's program is: without the capabilities that let root read and
// write past them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so that a file of
// mode 000 cannot be opened. They are back in effect afterwards. For a
// process without them (not root) it changes nothing.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

class FilePermissionsKept {
public:
    FilePermissionsKept()
    {
        held_ = syscall(SYS_capget, &header_, before_) == 0;
        if (!held_) return;
        __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; i++) lowered[i] = before_[i];
        lowered[0].effective &= ~(uint32_t(1) << CAP_DAC_OVERRIDE | uint32_t(1) << CAP_DAC_READ_SEARCH);
        held_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FilePermissionsKept()
    {
        if (held_) syscall(SYS_capset, &header_, before_);
    }
    FilePermissionsKept(const FilePermissionsKept&) = delete;
    FilePermissionsKept& operator=(const FilePermissionsKept&) = delete;

    // Whether the thread is held to the permission bits now.
    bool held() const { return held_; }

private:
    __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct before_[_LINUX_CAPABILITY_U32S_3] = {};
    bool held_ = false;
};
