/*
 * Implements account token calls over the context's refresh-token map: registering stores a
 * refresh token per account, removing erases it, and retrieving answers through the callback with
 * an access token built from the stored refresh token.
 */
#include <optional>
#include <string>

#include "bound/callback_thread.h"
#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "vantile_core/culmo_core.h"

using namespace vantile_core::bound;

void oauth_register_refresh_token(const void* ctx, const char* account,
                                  const char* refresh_token, const char* scope,
                                  unsigned int expires_in) {
  CallLine("oauth_register_refresh_token")
      .pointer(ctx)
      .text(account)
      .text(refresh_token)
      .text(scope)
      .integer(expires_in)
      .write();
  Context* context = use_context(ctx);
  if (context == nullptr) return;
  if (account == nullptr || refresh_token == nullptr) return fail(EINVAL);
  std::lock_guard lock(context->mutex);
  // A second registration for the same account replaces the first; scope and expires_in are only
  // journaled.
  context->refresh_tokens[account] = refresh_token;
}

void oauth_remove_account(const void* ctx, const char* account) {
  CallLine("oauth_remove_account").pointer(ctx).text(account).write();
  Context* context = use_context(ctx);
  // A null account is ignored and no errno is set.
  if (context == nullptr || account == nullptr) return;
  std::lock_guard lock(context->mutex);
  context->refresh_tokens.erase(account);
}

void oauth_retrieve_access_token(const void* ctx, const char* account, const void* user_data,
                                 retrieve_token_callback_fn cb) {
  CallLine("oauth_retrieve_access_token")
      .pointer(ctx)
      .text(account)
      .pointer(user_data)
      .function(cb)
      .write();
  Context* context = use_context(ctx);
  // Without a callback there is no one to answer, so nothing is delivered.
  if (context == nullptr || cb == nullptr) return;
  std::optional<std::string> access_token;
  if (account != nullptr) {
    std::lock_guard lock(context->mutex);
    auto found = context->refresh_tokens.find(account);
    // Refresh token "r1" gives access token "access:r1"; an unknown or null account leaves it
    // empty, and the callback gets null.
    if (found != context->refresh_tokens.end()) access_token = "access:" + found->second;
  }
  deliver_callback([&] { cb(user_data, access_token ? access_token->c_str() : nullptr); });
}
