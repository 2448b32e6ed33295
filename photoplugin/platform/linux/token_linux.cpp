// Tokens on Linux: a token stands for a user id. A process's token is its effective user; a
// thread has a token of its own only while it impersonates, which changes nothing but whose
// HKEY_CURRENT_USER the registry opens.
#include "platform/linux/token_linux.h"
#include "platform/token.h"

#include "platform/linux/handletable_linux.h"
#include "platform/linux/procfs_linux.h"

#include <unistd.h>

#include <optional>

namespace platform::native {

namespace {

using handletable::Kind;

struct Token : handletable::Object
{
    explicit Token(uid_t owner) : user(owner) {}
    uid_t user;
};

thread_local std::optional<uid_t> t_impersonated;

formats::Win32Error addToken(uid_t user, Handle &token)
{
    token = static_cast<Handle>(handletable::add(Kind::Token, std::make_shared<Token>(user)));
    return formats::kErrorSuccess;
}

std::shared_ptr<const Token> findToken(Handle token)
{
    return std::static_pointer_cast<const Token>(
        handletable::find(static_cast<std::uintptr_t>(token), Kind::Token));
}

// A well-formed SID: revision 1 and as many bytes as its sub-authority count asks for.
bool isValidSid(const Sid &sid)
{
    return sid.size() >= 8 && sid[0] == 1 && sid[1] <= 15 && sid.size() == 8 + 4u * sid[1];
}

// S-1-22-1-uid.
Sid sidOfUser(uid_t user)
{
    const auto id = static_cast<std::uint32_t>(user);
    return {1,
            2,
            0,
            0,
            0,
            0,
            0,
            22,
            1,
            0,
            0,
            0,
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(id >> 8),
            static_cast<std::uint8_t>(id >> 16),
            static_cast<std::uint8_t>(id >> 24)};
}

} // namespace

uid_t registryUserOfThread()
{
    return t_impersonated.value_or(geteuid());
}

formats::Win32Error openThreadToken(std::uint32_t, bool, Handle &token)
{
    if (!t_impersonated)
        return formats::kErrorNoToken;
    return addToken(*t_impersonated, token);
}

formats::Win32Error openCurrentProcessToken(std::uint32_t, Handle &token)
{
    return addToken(geteuid(), token);
}

formats::Win32Error openProcessToken(Handle process, std::uint32_t, Handle &token)
{
    uid_t user = 0;
    if (const formats::Win32Error error = processUser(process, user))
        return error;
    return addToken(user, token);
}

formats::Win32Error tokenUser(Handle token, Sid &user)
{
    const std::shared_ptr<const Token> found = findToken(token);
    if (!found)
        return formats::kErrorInvalidHandle;
    user = sidOfUser(found->user);
    return formats::kErrorSuccess;
}

bool equalSids(const Sid &a, const Sid &b)
{
    return isValidSid(a) && isValidSid(b) && a == b;
}

formats::Win32Error impersonateLoggedOnUser(Handle token)
{
    const std::shared_ptr<const Token> found = findToken(token);
    if (!found)
        return formats::kErrorInvalidHandle;
    t_impersonated = found->user;
    return formats::kErrorSuccess;
}

formats::Win32Error revertToSelf()
{
    t_impersonated.reset();
    return formats::kErrorSuccess;
}

} // namespace platform::native
