// The main() of a test folder's program: runs the one test named by the first argument (see
// support/TestMain.h); the remaining arguments go to Qt Test as usual.

#include "support/TestMain.h"

#include "account/AtRestEnvelope.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, QuorvelTestMain::Entry> &registeredTests()
{
    static std::map<std::string, QuorvelTestMain::Entry> tests;
    return tests;
}

std::string testNameOf(const char *sourceFile)
{
    std::string name(sourceFile);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

int listTests(const char *program, FILE *out)
{
    std::fprintf(out, "usage: %s <test> [Qt Test options]\ntests:\n", program);
    for (const auto &[name, entry] : registeredTests())
        std::fprintf(out, "  %s\n", name.c_str());
    return out == stdout ? 0 : 2;
}

} // namespace

bool QuorvelTestMain::add(const char *sourceFile, Entry entry)
{
    registeredTests()[testNameOf(sourceFile)] = entry;
    return true;
}

int QuorvelTestMain::settle(int result)
{
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}

// Set for the test's own process and inherited by its children: a test that starts this program
// again with only Qt Test arguments (a function to run in a child) gets the same test.
constexpr char runningTestVariable[] = "QUORVEL_RUNNING_TEST";

int main(int argc, char *argv[])
{
    // As in the application: a store's worker may still seal while the program exits.
    AtRestEnvelope::keepCryptoUntilExit();
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0)
        return listTests(argv[0], stdout);
    auto found = argc >= 2 ? registeredTests().find(argv[1]) : registeredTests().end();
    int first = 2;
    if (found == registeredTests().end()) {
        const char *running = std::getenv(runningTestVariable);
        found = running ? registeredTests().find(running) : registeredTests().end();
        first = 1;
    }
    if (found == registeredTests().end()) {
        if (argc >= 2)
            std::fprintf(stderr, "%s: no test named %s\n", argv[0], argv[1]);
        return listTests(argv[0], stderr);
    }
    setenv(runningTestVariable, found->first.c_str(), 1);
    // Qt Test sees the program name followed by the options meant for it.
    std::vector<char *> args { argv[0] };
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return found->second(int(args.size()) - 1, args.data());
}
