# The licence files on this machine that the open-source notices are made from.
# Each component entry is "<name shown in the notices>|<its Debian copyright file>".
set(LICENSES /usr/share/common-licenses)
set(DOCS /usr/share/doc)

set(NOTICE_QT_TEXTS ${LICENSES}/LGPL-3 ${LICENSES}/GPL-3)
set(NOTICE_ICU "ICU 72 (International Components for Unicode)|${DOCS}/libicu72/copyright")
set(NOTICE_APACHE_COMPONENTS
    "OpenSSL 3|${DOCS}/libssl3/copyright"
    "Apache Lucene 8|${DOCS}/liblucene8-java/copyright"
    "Apache PDFBox 2 and Apache FontBox 2|${DOCS}/libpdfbox2-java/copyright"
    "Apache POI 4|${DOCS}/libapache-poi-java/copyright"
    "Apache XMLBeans 4|${DOCS}/libxmlbeans-java/copyright"
    "Apache Commons Collections 4|${DOCS}/libcommons-collections4-java/copyright"
    "Apache Commons Compress|${DOCS}/libcommons-compress-java/copyright"
    "Apache Commons Codec|${DOCS}/libcommons-codec-java/copyright"
    "Apache Commons Math 3|${DOCS}/libcommons-math3-java/copyright"
    "Apache Commons Logging|${DOCS}/libcommons-logging-java/copyright"
    "Gson 2|${DOCS}/libgoogle-gson-java/copyright")
set(NOTICE_APACHE_TEXT ${LICENSES}/Apache-2.0)
set(NOTICE_CURVESAPI "curvesapi 1|${DOCS}/libcurvesapi-java/copyright")

# Every file read, for the build's dependencies.
set(NOTICE_FILES ${NOTICE_QT_TEXTS} ${NOTICE_APACHE_TEXT})
foreach(entry ${NOTICE_ICU} ${NOTICE_APACHE_COMPONENTS} ${NOTICE_CURVESAPI})
    string(REGEX REPLACE "^[^|]*\\|" "" path "${entry}")
    list(APPEND NOTICE_FILES ${path})
endforeach()
