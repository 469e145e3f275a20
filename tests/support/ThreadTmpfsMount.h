#pragma once

#include <QString>
#include <cstddef>

// A real read-only folder or full disk for a test that must run on the thread it is on
// (the GUI thread of a window under test): a small tmpfs mounted on folder in a mount
// namespace of the calling thread's own, which the threads it starts afterwards share (a
// save's reads and writes behind). Read-only and full stop the superuser too, as file
// permissions do not. The rest of the process, and the system, never see the mount;
// it goes with the object. Mounted() is false where the system does not allow it (an
// ordinary user, no mount namespaces): the caller runs the test again in a user namespace
// (RunAgainInUserNamespace).
class ThreadTmpfsMount
{
public:
    ThreadTmpfsMount(const QString& folder, std::size_t bytes);
    ~ThreadTmpfsMount();
    ThreadTmpfsMount(const ThreadTmpfsMount&) = delete;
    ThreadTmpfsMount& operator=(const ThreadTmpfsMount&) = delete;

    bool Mounted() const { return mounted; }
    // Remounts the file system read-only; false when the system refuses.
    bool MakeReadOnly();
    // Writes one file until no byte more fits.
    void Fill();

private:
    QString folder;
    bool mounted = false;
};
