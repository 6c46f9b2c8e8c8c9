#include "docks/todos/TodoFile.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/AppPaths.h"
#include "docks/todos/TodoStore.h"

using namespace Qt::StringLiterals;

TodoFile::TodoFile(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey)
    : SealedValues(std::move(path), std::move(seal), std::move(open), { &lcTodos(), "to-do file", "the to-dos" },
          std::move(hasKey))
{
}

std::shared_ptr<TodoFile> TodoFile::application()
{
    return std::make_shared<TodoFile>(AppPaths::dataFile(u"todos.dat"_s),
        [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, [] { return atRestKey().has_value(); });
}
