/*
 * Turns libjpeg's fatal errors, and coded data that ends early, into a longjmp to the jump point
 * held in the manager, with errno and the formatted message saved there.
 */
#include "platform/JpegErrorManager.h"

#include <cerrno>
#include <jerror.h>

namespace {

[[noreturn]] void ExitWithError(j_common_ptr object)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(object->err);
    // Read before the message is formatted, which could change errno.
    manager->systemError = errno;
    (*object->err->format_message)(object, manager->message);
    std::longjmp(manager->jump, 1);
}

void EmitMessage(j_common_ptr object, int level)
{
    // Level -1 is a warning about the data; the rest are trace messages.
    if (level == -1 && object->err->msg_code == JWRN_JPEG_EOF)
        ExitWithError(object);
}

} // namespace

jpeg_error_mgr* JpegErrorManager::Install()
{
    jpeg_std_error(&base);
    base.error_exit = ExitWithError;
    base.emit_message = EmitMessage;
    message[0] = '\0';
    systemError = 0;
    return &base;
}
