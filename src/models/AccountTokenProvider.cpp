#include "models/AccountTokenProvider.h"

namespace {

class SignedOut final : public AccountTokenProvider {
public:
    [[nodiscard]] bool isAuthenticated() const override { return false; }
    QCoro::Task<std::optional<QString>> validAccessToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> refreshedAccessToken() override { co_return std::nullopt; }
};

AccountTokenProvider *installed = nullptr;

} // namespace

AccountTokenProvider::~AccountTokenProvider()
{
    if (installed == this)
        installed = nullptr;
}

AccountTokenProvider &AccountTokenProvider::shared()
{
    static SignedOut signedOut;
    return installed ? *installed : signedOut;
}

void AccountTokenProvider::setShared(AccountTokenProvider *provider)
{
    installed = provider;
}
