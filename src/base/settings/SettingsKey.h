// A user-defaults key with the type of its value and the default that applies while it is absent.
#pragma once

#include <QString>

template <typename T>
struct SettingsKey
{
    QString name;
    T defaultValue;
};
