# Page coordinate mapping, the text-mode channel and the fonts the formats name.
