# E-mail: messages sent over SMTP through libcurl, and the documents sent by mail.
target_link_libraries(genew PRIVATE CURL::libcurl)
