# Two-dimensional symbols (DataMatrix, QR) of the library platform_barcode.
