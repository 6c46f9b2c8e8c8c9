// The error every Google tool input reader throws.
#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

namespace GoogleToolLogic {

/// @brief A tool input the reader refuses: `message` is one sentence for the model that names the
/// field in single or double quotes.
class ToolInputError : public std::exception {
public:
    explicit ToolInputError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toStdString())
    {
    }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

} // namespace GoogleToolLogic
