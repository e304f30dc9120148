/*
 * Runs one script in a libnftables context made for that call alone and turns its status and
 * buffers into an NftOutcome. The table queries go through the same path, so no state passes
 * between calls.
 */
#include "nft_session.h"

#include "block_rules.h"

#include <nftables/libnftables.h>

#include <memory>

namespace tavrine::firewall {

namespace {

struct ContextDeleter
{
    void operator()(nft_ctx *context) const { nft_ctx_free(context); }
};

} // namespace

NftOutcome runNftScript(const std::string &script)
{
    std::unique_ptr<nft_ctx, ContextDeleter> context(nft_ctx_new(NFT_CTX_DEFAULT));
    if (!context)
        return {false, {}, "libnftables could not make a context"};
    // Buffering must be on before the script runs, or the messages go to the standard streams
    // instead of the outcome.
    nft_ctx_buffer_output(context.get());
    nft_ctx_buffer_error(context.get());
    const int status = nft_run_cmd_from_buffer(context.get(), script.c_str());
    NftOutcome outcome;
    outcome.ok = status == 0;
    if (const char *output = nft_ctx_get_output_buffer(context.get()))
        outcome.output = output;
    // Copied into a string because the buffer belongs to the context, which is freed on return.
    if (const char *error = nft_ctx_get_error_buffer(context.get()))
        outcome.error = error;
    if (!outcome.ok && outcome.error.empty())
        outcome.error = "nftables refused the change";
    return outcome;
}

bool ourTableExists()
{
    return ourTableListing().ok;
}

NftOutcome ourTableListing()
{
    return runNftScript(std::string("list table ") + kTableFamily + " " + kTableName + "\n");
}

} // namespace tavrine::firewall
