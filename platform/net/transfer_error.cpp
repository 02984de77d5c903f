/*
 * Builds the error: the message goes to the base class, the rest stays here.
 */
#include "transfer_error.h"

namespace plat::net {

TransferError::TransferError(Kind kind, const QString &message, const QString &detail,
                             long responseCode)
    : Error(message)
    , m_kind(kind)
    , m_detail(detail)
    , m_responseCode(responseCode)
{}

} // namespace plat::net
