# The formula database: where its generated key header goes, how the deployment password reaches the
# key derivation, and how a catalogue database is built from a folder of CSV files.
set(OMBRIX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${OMBRIX_GENERATED_DIR})

# Writes OMBRIX_DB_PASSWORD into a file inside a folder only the build's owner may enter, rewriting the
# file only when the password changed (so the key is derived again only then). Nothing is printed.
function(ombrix_write_catalogue_password_file out_var)
    set(dir ${CMAKE_BINARY_DIR}/private)
    file(MAKE_DIRECTORY ${dir})
    file(CHMOD ${dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(file ${dir}/catalogue_password)
    file(WRITE ${file}.new "${OMBRIX_DB_PASSWORD}")
    file(CHMOD ${file}.new PERMISSIONS OWNER_READ OWNER_WRITE)
    file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
    file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE)
    file(REMOVE ${file}.new)
    set(${out_var} ${file} PARENT_SCOPE)
endfunction()

# ombrix_build_catalogue(OUTPUT <database file> SOURCE_DIR <folder of CSV files> [TARGET <name>])
# Builds the encrypted catalogue with ombrix_catalogue_builder, again whenever a CSV file or the builder
# changes. TARGET names a custom target for consumers in other folders.
function(ombrix_build_catalogue)
    cmake_parse_arguments(ARG "" "OUTPUT;SOURCE_DIR;TARGET" "" ${ARGN})
    file(GLOB csv_files CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*.csv)
    get_filename_component(name ${ARG_OUTPUT} NAME)
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND ombrix_catalogue_builder --output ${ARG_OUTPUT} ${ARG_SOURCE_DIR}
        DEPENDS ombrix_catalogue_builder ${csv_files}
        COMMENT "Building the formula catalogue ${name}"
        VERBATIM)
    if(ARG_TARGET)
        add_custom_target(${ARG_TARGET} DEPENDS ${ARG_OUTPUT})
    endif()
endfunction()
