# Binary resources compiled into the program as byte arrays, looked up by name at run time
# (ombrix::FindResource). They live in their own static library so that the build-time tools,
# which produce some of them, can link the core without a dependency cycle.
#
#   ombrix_resource_library(<target> RESOURCES <NAME> <file> [<NAME> <file> ...] DEPENDS <targets...>)
function(ombrix_resource_library target)
    cmake_parse_arguments(ARG "" "" "RESOURCES;DEPENDS" ${ARGN})
    set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(sources "")
    set(decls "")
    set(entries "")
    list(LENGTH ARG_RESOURCES count)
    set(indices "")
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE 0 ${last} 2)
            list(APPEND indices ${i})
        endforeach()
    endif()
    foreach(i IN LISTS indices)
        math(EXPR j "${i} + 1")
        list(GET ARG_RESOURCES ${i} name)
        list(GET ARG_RESOURCES ${j} file)
        set(out ${outdir}/res_${name}.cpp)
        add_custom_command(OUTPUT ${out}
            COMMAND ombrix_embed ${file} ${out} ombrix_res_${name}
            DEPENDS ombrix_embed ${file} ${ARG_DEPENDS}
            COMMENT "Embedding resource ${name}"
            VERBATIM)
        list(APPEND sources ${out})
        string(APPEND decls "extern const unsigned char ombrix_res_${name}[];\nextern const std::size_t ombrix_res_${name}_size;\n")
        string(APPEND entries "        {\"${name}\", ombrix_res_${name}, &ombrix_res_${name}_size},\n")
    endforeach()
    set(table ${outdir}/resource_table.cpp)
    file(WRITE ${table}.in
"// Generated: the table of embedded resources.\n#include \"storage/Resources.h\"\n#include <cstddef>\n\n${decls}\nnamespace ombrix {\nstd::span<const unsigned char> FindResource(std::string_view name)\n{\n    struct Entry\n    {\n        const char* name;\n        const unsigned char* data;\n        const std::size_t* size;\n    };\n    static const Entry entries[] = {\n${entries}        {nullptr, nullptr, nullptr},\n    };\n    for (const auto& e : entries)\n        if (e.name && name == e.name)\n            return {e.data, *e.size};\n    return {};\n}\n} // namespace ombrix\n")
    configure_file(${table}.in ${table} COPYONLY)
    add_library(${target} STATIC ${sources} ${table})
    target_link_libraries(${target} PUBLIC ombrix_core)
endfunction()
