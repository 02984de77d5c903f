# The PDF writer: the library platform_pdf.
