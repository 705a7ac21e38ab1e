// The writer the program ships, with each of its calls failing in turn (with an error the input
// chooses) and with the system crashing at each call in turn, over files of any bytes, with or
// without a second name, another owner, a folder the user cannot write to: the old bytes survive,
// in the file or in a copy of it, and a save that reports success wrote the new bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "faulty_file_system.h"
#include "io/message_file.h"
#include "io/message_file_io.h"
#include "memory_file_system.h"
#include "save_check.h"
#include "text/message_view.h"

using namespace segvane::core;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Errors the system gives, among them the ones the writer answers by taking another way.
constexpr int kErrors[] = {EIO, ENOSPC, EACCES, EPERM, EEXIST, ENOENT, EINVAL, EROFS};
constexpr std::uint32_t kPermissions[] = {0640, 0644, 0666, 0600, 0444, 0200};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("XDG_CACHE_HOME", "/cache", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    SaveSetup setup;
    setup.exists = input.ConsumeBool();
    setup.hardLink = setup.exists && input.ConsumeBool();
    setup.readOnlyFolder = input.ConsumeBool();
    setup.user = input.ConsumeBool() ? 0 : 1000;
    setup.owner = input.ConsumeBool() ? 1234 : 1000;
    setup.permissions = input.PickValueInArray(kPermissions);
    const int error = input.PickValueInArray(kErrors);
    // Small files: the tests cover files of more than one block of copying and writing.
    const std::string old = input.ConsumeRandomLengthString(4096);
    const std::string saved = input.ConsumeRemainingBytesAsString();

    MessageView view;
    for (const std::string& line : SplitMessageFile(saved)) view.AppendLine(line);
    const std::string bytes = JoinForSave(view);  // the same unless saved holds marker bytes

    const std::vector<std::string> calls = setup.CallsOfACleanSave(old, view);
    {
        MemoryFileSystem disk = setup.MakeDisk(old);
        const auto result = WriteMessageFile(kSaveTarget, view, disk);
        const SaveCheck check = setup.CheckOn(disk, old, bytes);
        if (result.ok()) {
            Require(check.AfterSuccess().empty());
            disk.Crash();
            Require(check.AfterSuccess().empty());
        } else {
            // Refused at once: a read-only file, or one the user may not write.
            Require(!Reason(result.error()).empty() && result.error().backupPath.empty());
            Require(check.AfterFailure(result, "").empty());
        }
    }
    for (std::size_t call = 0; call < calls.size(); ++call) {
        MemoryFileSystem disk = setup.MakeDisk(old);
        FaultyFileSystem files(disk);
        files.failCall = static_cast<int>(call);
        files.failError = error;
        const auto result = WriteMessageFile(kSaveTarget, view, files);
        Require(result.ok() || !Reason(result.error()).empty());
        Require(setup.CheckOn(disk, old, bytes).AfterFailure(result, calls[call]).empty());
    }
    for (std::size_t call = 0; call < calls.size(); ++call) {
        MemoryFileSystem disk = setup.MakeDisk(old);
        FaultyFileSystem files(disk);
        files.crashCall = static_cast<int>(call);
        static_cast<void>(WriteMessageFile(kSaveTarget, view, files));  // it crashes part way
        disk.Crash();
        Require(setup.CheckOn(disk, old, bytes).AfterCrash().empty());
    }
    return 0;
}
