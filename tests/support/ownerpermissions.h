#pragma once
// Root passes every file permission check through its capabilities, so as root no file is unreadable
// and no folder refuses new files. For the tests that need such a file, this takes the two
// capabilities that override permission bits out of the calling thread's effective set: root then
// meets the owner bits of the files it made like any user does. They are given back at the end of
// the scope. Other users have nothing to drop. access() (behind QFileInfo::isWritable and the like)
// would still answer from root's full capabilities unless told to use the thread's own: the
// no-setuid-fixup secure bit does that.
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

class OwnerPermissionsOnly {
public:
    OwnerPermissionsOnly() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        bits_ = ::prctl(PR_GET_SECUREBITS);
        if (bits_ < 0 || ::prctl(PR_SET_SECUREBITS, bits_ | SECBIT_NO_SETUID_FIXUP) != 0) return;
        __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
        fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ok_ = ::syscall(SYS_capset, &header_, fewer) == 0;
        if (!dropped_) ::prctl(PR_SET_SECUREBITS, bits_);
    }
    ~OwnerPermissionsOnly() {
        if (!dropped_) return;
        ::syscall(SYS_capset, &header_, saved_);
        ::prctl(PR_SET_SECUREBITS, bits_);
    }
    OwnerPermissionsOnly(const OwnerPermissionsOnly&) = delete;
    OwnerPermissionsOnly& operator=(const OwnerPermissionsOnly&) = delete;

    // False only when root's overriding capabilities could not be dropped.
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    int bits_ = -1;
    bool ok_ = false;
    bool dropped_ = false;
};
