// SPDX-License-Identifier: GPL-3.0-or-later
// The render process's seccomp filter, in classic BPF: the machine's own system call table
// only, a list of calls refused outright, and a few whose arguments decide.
#include "render/RenderSandboxSteps.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace render::sandbox {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_X86_64;
constexpr const char *kArchitectureName = "x86_64";
#elif defined(__aarch64__)
constexpr uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
constexpr const char *kArchitectureName = "aarch64";
#else
constexpr uint32_t kArchitecture = 0; // no filter written for this machine
constexpr const char *kArchitectureName = "";
#endif

constexpr uint32_t errnoResult(int error) {
    return SECCOMP_RET_ERRNO | (uint32_t(error) & SECCOMP_RET_DATA);
}
constexpr uint32_t kRefused = errnoResult(EPERM);

// The low 32 bits of argument index: every argument checked here is an int.
constexpr uint32_t argumentLow(int index) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return uint32_t(offsetof(seccomp_data, args) + 8 * index);
#else
    return uint32_t(offsetof(seccomp_data, args) + 8 * index + 4);
#endif
}

// Opening with any of these writes, creates or truncates; read-only opens stay allowed, as
// fonts are opened lazily while text is drawn.
constexpr uint32_t kWritingOpenFlags =
    O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);

// Each block leaves the accumulator holding the call's number when it does not decide.
class FilterCode {
public:
    void load(uint32_t offset) { m_code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
    void result(uint32_t value) { m_code.push_back(BPF_STMT(BPF_RET | BPF_K, value)); }
    void jumpUnless(uint32_t value, uint8_t skip) {
        m_code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skip));
    }

    // The call fails with answer.
    void refuse(long call, uint32_t answer = kRefused) {
        jumpUnless(uint32_t(call), 1);
        result(answer);
    }
    // The call gets whenPassed when argument passes test against value, else otherwise:
    // BPF_JEQ, equal to it; BPF_JSET, one of its bits set.
    void decide(long call, int argument, uint16_t test, uint32_t value, uint32_t whenPassed,
                uint32_t otherwise) {
        jumpUnless(uint32_t(call), 4);
        load(argumentLow(argument));
        m_code.push_back(BPF_JUMP(BPF_JMP | test | BPF_K, value, 0, 1));
        result(whenPassed);
        result(otherwise);
    }

    std::vector<sock_filter> &code() { return m_code; }

private:
    std::vector<sock_filter> m_code;
};

std::vector<sock_filter> filterProgram() {
    FilterCode filter;
    // Another system call table (i386 on x86_64, say) has other numbers: all of it is refused.
    filter.load(offsetof(seccomp_data, arch));
    filter.code().push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
    filter.result(kRefused);
    filter.load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    // The x32 calls share the architecture and set this bit.
    filter.code().push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000U, 0, 1));
    filter.result(kRefused);
#endif

    const long refused[] = {
        // Networking, and sockets of any kind beyond the ones kept.
        SYS_socket, SYS_socketpair, SYS_connect, SYS_bind, SYS_listen, SYS_accept, SYS_accept4,
        // New programs, processes and their memory.
        SYS_execve, SYS_execveat, SYS_ptrace, SYS_process_vm_readv, SYS_process_vm_writev,
#ifdef SYS_fork
        SYS_fork, SYS_vfork,
#endif
        // Signals through process descriptors, or to a thread whose process is not told.
        SYS_tkill, SYS_pidfd_open, SYS_pidfd_send_signal, SYS_pidfd_getfd,
        // Namespaces and mounts.
        SYS_mount, SYS_umount2, SYS_unshare, SYS_setns, SYS_pivot_root, SYS_chroot, SYS_fsopen,
        SYS_fsmount, SYS_fsconfig, SYS_fspick, SYS_move_mount, SYS_open_tree, SYS_mount_setattr,
        // Ways around the filter and the file checks: rings that run calls unseen, handles.
        SYS_io_uring_setup, SYS_io_uring_enter, SYS_io_uring_register, SYS_bpf, SYS_perf_event_open,
        SYS_userfaultfd, SYS_open_by_handle_at, SYS_name_to_handle_at, SYS_keyctl, SYS_add_key,
        SYS_request_key, SYS_process_madvise,
    // Changing the file system by name.
#ifdef SYS_creat
        SYS_creat, SYS_rename, SYS_unlink, SYS_rmdir, SYS_mkdir, SYS_link, SYS_symlink, SYS_mknod,
        SYS_chmod, SYS_chown, SYS_lchown, SYS_utime, SYS_utimes, SYS_futimesat,
#endif
        SYS_renameat, SYS_renameat2, SYS_unlinkat, SYS_mkdirat, SYS_linkat, SYS_symlinkat,
        SYS_mknodat, SYS_truncate, SYS_fchmodat, SYS_fchownat, SYS_utimensat, SYS_setxattr,
        SYS_lsetxattr, SYS_removexattr, SYS_lremovexattr};
    for (const long call : refused) {
        filter.refuse(call);
    }
    // Arguments behind a pointer cannot be read: ENOSYS makes the C library use clone and
    // openat, which are checked.
    filter.refuse(SYS_clone3, errnoResult(ENOSYS));
    filter.refuse(SYS_openat2, errnoResult(ENOSYS));
    // Threads, never a second process.
    filter.decide(SYS_clone, 0, BPF_JSET, CLONE_THREAD, SECCOMP_RET_ALLOW, kRefused);
#ifdef SYS_open
    filter.decide(SYS_open, 1, BPF_JSET, kWritingOpenFlags, kRefused, SECCOMP_RET_ALLOW);
#endif
    filter.decide(SYS_openat, 2, BPF_JSET, kWritingOpenFlags, kRefused, SECCOMP_RET_ALLOW);
    // Signals to this process only (abort and raise send to themselves).
    const uint32_t self = uint32_t(::getpid());
    filter.decide(SYS_kill, 0, BPF_JEQ, self, SECCOMP_RET_ALLOW, kRefused);
    filter.decide(SYS_tgkill, 0, BPF_JEQ, self, SECCOMP_RET_ALLOW, kRefused);
    filter.decide(SYS_rt_sigqueueinfo, 0, BPF_JEQ, self, SECCOMP_RET_ALLOW, kRefused);
    filter.decide(SYS_rt_tgsigqueueinfo, 0, BPF_JEQ, self, SECCOMP_RET_ALLOW, kRefused);
    // Typing into the terminal the program was started from.
    filter.decide(SYS_ioctl, 1, BPF_JEQ, TIOCSTI, kRefused, SECCOMP_RET_ALLOW);
    filter.result(SECCOMP_RET_ALLOW);
    return std::move(filter.code());
}

} // namespace

StepResult applySyscallFilter(QString *what) {
    if (kArchitecture == 0) {
        *what = QStringLiteral("no system call filter for this machine");
        return StepResult::Unavailable;
    }
    std::vector<sock_filter> code = filterProgram();
    sock_fprog program{};
    program.len = static_cast<unsigned short>(code.size());
    program.filter = code.data();
    // On every thread at once where the kernel can; else on this one, the only one expected.
    long done =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program);
    if (done != 0 && errno == ENOSYS) {
        done = ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
    }
    if (done > 0) {
        *what = QStringLiteral("system call filter: thread %1 could not take it").arg(done);
        return StepResult::Failed;
    }
    if (done != 0) {
        const bool missing = errno == EINVAL || errno == ENOSYS;
        *what = QStringLiteral("system call filter: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return missing ? StepResult::Unavailable : StepResult::Failed;
    }
    *what = QStringLiteral("system call filter (%1, %2 instructions)")
                .arg(QLatin1String(kArchitectureName))
                .arg(code.size());
    return StepResult::Applied;
}

} // namespace render::sandbox
