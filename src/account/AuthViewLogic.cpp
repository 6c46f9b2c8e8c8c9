#include "account/AuthViewLogic.h"

using namespace Qt::StringLiterals;

namespace AuthViewLogic {

QString headline(bool awaitingOTP, bool isCreatingAccount)
{
    if (awaitingOTP) {
        return u"One last check."_s;
    }
    return isCreatingAccount ? u"Make your computer askable."_s : u"Welcome back."_s;
}

QString subheadline(bool awaitingOTP, bool isCreatingAccount, const QString &pendingEmail)
{
    if (awaitingOTP) {
        return u"We sent a six-digit code to "_s + pendingEmail + u"."_s;
    }
    return isCreatingAccount ? u"Create an account, then try Quorvel over any app."_s
                             : u"Sign in to return to your conversations and settings."_s;
}

QString primaryTitle(bool isCreatingAccount)
{
    return isCreatingAccount ? u"Create account"_s : u"Sign in"_s;
}

QString trimmedSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool canSubmit(const AccountState &account, const Input &input)
{
    if (!account.backendConfigured || account.isLoading || account.oauthInProgress) {
        return false;
    }
    if (trimmedSpacesAndTabs(input.email).isEmpty() || input.password.isEmpty()) {
        return false;
    }
    return !input.isCreatingAccount || !trimmedSpacesAndTabs(input.name).isEmpty();
}

bool codeReady(bool isLoading, const QString &code)
{
    return !isLoading && code.toUcs4().size() == 6;
}

QString cleanedCode(const QString &typed)
{
    QString digits;
    const QList<uint> codepoints = typed.toUcs4();
    int kept = 0;
    for (const uint c : codepoints) {
        if (kept == 6) {
            break;
        }
        const auto category = QChar::category(char32_t(c));
        if (category == QChar::Number_DecimalDigit || category == QChar::Number_Letter
            || category == QChar::Number_Other) {
            const char32_t value = c;
            digits.append(QString::fromUcs4(&value, 1));
            ++kept;
        }
    }
    return digits;
}

} // namespace AuthViewLogic
