/*
 * Keeps the UTF-8 bytes beside the message, so the pointer from what() lives as long as the error.
 */
#include "errors.h"

namespace plat {

Error::Error(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

} // namespace plat
