#pragma once

// The chat window "Consultar a la IA" (TfGENECIAG). (Being written.)
