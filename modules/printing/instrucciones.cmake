# The instruction language of a print format and its text formatting tags.
