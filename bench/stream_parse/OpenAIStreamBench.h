// The OpenAI stream benchmarks of this program, reported after the Anthropic figures.
#pragma once

#include <map>
#include <string>

/// Prints the OpenAI chat-completions and Responses figures (MiB/s of the parser and of the bare
/// line split over the same bytes, and their ratio). `bestMiBPerSecond` holds each benchmark's best
/// throughput as the program's reporter measured it against `reporterBytes` of input.
void printOpenAIStreamFigures(const std::map<std::string, double> &bestMiBPerSecond, double reporterBytes);
