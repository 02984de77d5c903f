// HtmlToText on any text: it ends, and its result is trimmed as the routine trims (no character
// up to the blank, control characters included, at either end).
#include "fuzz_support.h"

#include "common/conversiones_texto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = HtmlToText(fuzz::textoUtf8(data, size));
    if (!texto.isEmpty() && (texto.front() <= u' ' || texto.back() <= u' '))
        fuzz::falla("el texto lleva blancos en sus extremos", texto);
    return 0;
}
