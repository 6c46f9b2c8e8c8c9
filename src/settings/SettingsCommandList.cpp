/*
 * Filters the slash commands into a fresh list per call, so changed availability shows only when
 * asked again.
 */
#include "settings/SettingsCommandList.h"

QList<SlashCommand> SettingsCommandList::listed(const SlashCommands::Availability &availability)
{
    QList<SlashCommand> commands;
    for (SlashCommand command : SlashCommands::all) {
        if (command != SlashCommand::gmail && SlashCommands::isOffered(command, availability))
            commands.append(command);
    }
    return commands;
}
