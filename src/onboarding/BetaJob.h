// The repeated tasks a new user can pick in the onboarding; also the job of the beta workflow events.
#pragma once

enum class BetaJob { replyWithContext, captureCommitment, resumeProject };
