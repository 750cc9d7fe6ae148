/* The formula language's LALR(1) grammar. Every action that builds an
   operator node copies its children into the TreeHeap; the four section
   trees end up in the compiler state's roots. */

%require "3.8"
%define api.pure full
%define api.prefix {tessel_yy}
%define api.token.prefix {TK_}
%define api.value.type {tessel::SyntaxNode}
%param {tessel::CompilerState& cs}
%expect 0
%define parse.error custom

%code requires {
#include "compiler/compiler_state.h"
}

%code provides {
namespace tessel {
// 0 when the program was accepted, 1 on a syntax error or a stack overflow.
int ParseProgram(CompilerState& cs);
}
}

%code {
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "compiler/lexer.h"
#include "compiler/parse_actions.h"
#include "compiler/syntax_explanation.h"

// The parse stack holds 150 entries (states with their value records); the
// generated parser fails as soon as an entry beyond that would be needed.
#define YYINITDEPTH (tessel::kParseStackDepth + 1)
#define YYMAXDEPTH (tessel::kParseStackDepth + 1)

using namespace tessel;

static int tessel_yylex(SyntaxNode* value, CompilerState& cs) {
    cs.tokenBefore = cs.lookahead;
    cs.tokenBeforeCode = cs.previousToken;
    *value = SyntaxNode{};
    int token = ScanToken(cs, *value);
    if (token < 0) token = TK_END;  // the parser treats any negative token as the end
    cs.previousToken = token;
    cs.lookahead = *value;
    return token;
}

static void tessel_yyerror(CompilerState& cs, const char* message) {
    // The generated parser's only message of its own is its stack limit.
    ReportError(cs, std::strcmp(message, "memory exhausted") == 0 ? "yacc stack overflow" : message);
}
}

%token NUMBER VARIABLE LABEL FUNCTION END
%token IF ELSE WHILE FOR BREAK CONTINUE GOTO INIT PASS1 INIT1 MCX86
%token EQ "==" LE "<=" GE ">=" NE "!=" ADD_ASSIGN "+=" SUB_ASSIGN "-=" MUL_ASSIGN "*="
%token DIV_ASSIGN "/=" MOD_ASSIGN "%=" INC "++" DEC "--" ANDAND "&&" OROR "||"
%token SHR ">>" SHL "<<" AND_ASSIGN "&=" OR_ASSIGN "|=" XOR_ASSIGN "^="

%precedence '=' "+=" "-=" "*=" "/=" "&=" "|=" "^="
%right ','
%right '?' ':'
%right "&&" "||"
%left '&' '|' '^'
%nonassoc "==" "!="
%nonassoc '<' '>' "<=" ">="
%left "<<" ">>"
%left '+' '-'
%left '*' '/' '%'
%precedence UNARY
%precedence THEN
%precedence ELSE

%%

program
    : init_part pass1_part init1_part main_list
    ;

init_part
    : init_keyword '{' stmt_list '}'   { cs.roots[entryIndex(Section::Init)] = $3; cs.section = Section::Main; }
    | %empty
    ;
init_keyword
    : INIT                              { cs.section = Section::Init; }
    ;
pass1_part
    : pass1_keyword '{' stmt_list '}'  { cs.roots[entryIndex(Section::Pass1)] = $3; cs.section = Section::Main; }
    | %empty
    ;
pass1_keyword
    : PASS1                             { cs.section = Section::Pass1; }
    ;
init1_part
    : init1_keyword '{' stmt_list '}'  { cs.roots[entryIndex(Section::Init1)] = $3; cs.section = Section::Main; }
    | %empty
    ;
init1_keyword
    : INIT1                             { cs.section = Section::Init1; }
    ;

main_list
    : main_stmt main_list
    | END                               { YYACCEPT; }
    ;
main_stmt
    : statement                         { cs.roots[entryIndex(Section::Main)] = makeOperator(cs, kOpSequence, {&cs.roots[entryIndex(Section::Main)], &$1}); }
    ;

stmt_list
    : statement stmt_list               { $$ = makeOperator(cs, kOpSequence, {&$1, &$2}); }
    | %empty                            { $$ = SyntaxNode{}; }
    ;

statement
    : expr ';'                          { $$ = $1; }
    | ';'                               { $$ = SyntaxNode{}; }
    | '{' stmt_list '}'                 { $$ = $2; }
    | IF '(' expr ')' statement %prec THEN          { $$ = placed(makeOperator(cs, kOpIf, {&$3, &$5}), $1, $5, $1); }
    | IF '(' expr ')' statement ELSE statement      { $$ = placed(makeOperator(cs, kOpIf, {&$3, &$5, &$7}), $1, $7, $1); }
    | WHILE '(' expr ')' statement      { $$ = placed(makeOperator(cs, kOpWhile, {&$3, &$5}), $1, $5, $1); }
    | FOR '(' opt_expr ';' opt_expr ';' opt_expr ')' statement
                                        { $$ = placed(makeOperator(cs, kOpFor, {&$3, &$5, &$7, &$9}), $1, $9, $1); }
    | BREAK ';'                         { $$ = placed(makeOperator(cs, kOpBreak, {}), $1, $2, $1); }
    | CONTINUE ';'                      { $$ = placed(makeOperator(cs, kOpContinue, {}), $1, $2, $1); }
    | GOTO LABEL ';'                    { $$ = placed(makeLabelled(cs, kOpGoto, $2.value, nullptr), $1, $3, $2); }
    | LABEL ':' statement               { $$ = placed(makeLabelled(cs, kOpLabel, $1.value, &$3), $1, $2, $1); }
    | MCX86 '{' number_list '}'         { $$ = placed(makeOperator(cs, kOpMcx86, {&$3}), $1, $4, $1); }
    ;

number_list
    : NUMBER ',' number_list            { $$ = makeOperator(cs, kOpComma, {&$1, &$3}); }
    | NUMBER
    ;

opt_expr
    : expr
    | %empty                            { $$ = SyntaxNode{}; }
    ;

expr
    : expr '+' expr                     { $$ = makeOperator(cs, kOpAdd, {&$1, &$3}); }
    | expr ',' expr                     { $$ = placed(makeOperator(cs, kOpComma, {&$1, &$3}), $1, $3, $2); }
    | expr '-' expr                     { $$ = placed(makeOperator(cs, kOpSub, {&$1, &$3}), $1, $3, $2); }
    | expr '*' expr                     { $$ = placed(makeOperator(cs, kOpMul, {&$1, &$3}), $1, $3, $2); }
    | expr '%' expr                     { $$ = placed(makeOperator(cs, kOpMod, {&$1, &$3}), $1, $3, $2); }
    | expr '/' expr                     { $$ = placed(makeOperator(cs, kOpDiv, {&$1, &$3}), $1, $3, $2); }
    | expr '<' expr                     { $$ = placed(makeOperator(cs, kOpLess, {&$1, &$3}), $1, $3, $2); }
    | expr '>' expr                     { $$ = placed(makeOperator(cs, kOpGreater, {&$1, &$3}), $1, $3, $2); }
    | expr "<=" expr                    { $$ = placed(makeOperator(cs, kOpLessEqual, {&$1, &$3}), $1, $3, $2); }
    | expr ">=" expr                    { $$ = placed(makeOperator(cs, kOpGreaterEqual, {&$1, &$3}), $1, $3, $2); }
    | expr "==" expr                    { $$ = placed(makeOperator(cs, kOpEqual, {&$1, &$3}), $1, $3, $2); }
    | expr "!=" expr                    { $$ = placed(makeOperator(cs, kOpNotEqual, {&$1, &$3}), $1, $3, $2); }
    | expr "&&" expr                    { $$ = placed(makeOperator(cs, kOpAndAnd, {&$1, &$3}), $1, $3, $2); }
    | expr "||" expr                    { $$ = placed(makeOperator(cs, kOpOrOr, {&$1, &$3}), $1, $3, $2); }
    | expr '&' expr                     { $$ = placed(makeOperator(cs, kOpAnd, {&$1, &$3}), $1, $3, $2); }
    | expr '|' expr                     { $$ = placed(makeOperator(cs, kOpOr, {&$1, &$3}), $1, $3, $2); }
    | expr '^' expr                     { $$ = placed(makeOperator(cs, kOpXor, {&$1, &$3}), $1, $3, $2); }
    | expr "<<" expr                    { $$ = placed(makeOperator(cs, kOpShl, {&$1, &$3}), $1, $3, $2); }
    | expr ">>" expr                    { $$ = placed(makeOperator(cs, kOpShr, {&$1, &$3}), $1, $3, $2); }
    | expr '?' expr ':' expr            { $$ = placed(makeOperator(cs, kOpConditional, {&$1, &$3, &$5}), $1, $5, $2); }
    | VARIABLE '=' expr                 { $$ = placed(makeOperator(cs, kOpAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "+=" expr                { $$ = placed(makeOperator(cs, kOpAddAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "-=" expr                { $$ = placed(makeOperator(cs, kOpSubAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "*=" expr                { $$ = placed(makeOperator(cs, kOpMulAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "/=" expr                { $$ = placed(makeOperator(cs, kOpDivAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "&=" expr                { $$ = placed(makeOperator(cs, kOpAndAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "|=" expr                { $$ = placed(makeOperator(cs, kOpOrAssign, {&$1, &$3}), $1, $3, $1); }
    | VARIABLE "^=" expr                { $$ = placed(makeOperator(cs, kOpXorAssign, {&$1, &$3}), $1, $3, $1); }
    | '-' expr %prec UNARY              { $$ = placed(makeUnary(cs, kOpNegate, $2), $1, $2, $1); }
    | '!' expr %prec UNARY              { $$ = placed(makeUnary(cs, kOpNot, $2), $1, $2, $1); }
    | '~' expr %prec UNARY              { $$ = placed(makeUnary(cs, kOpComplement, $2), $1, $2, $1); }
    | VARIABLE "++"                     { $$ = placed(makeOperator(cs, kOpIncrement, {&$1}), $1, $2, $1); }
    | VARIABLE "--"                     { $$ = placed(makeOperator(cs, kOpDecrement, {&$1}), $1, $2, $1); }
    | "++" VARIABLE                     { $$ = placed(makeOperator(cs, kOpIncrement, {&$2}), $1, $2, $2); }
    | "--" VARIABLE                     { $$ = placed(makeOperator(cs, kOpDecrement, {&$2}), $1, $2, $2); }
    | '(' expr ')'                      { $$ = placed(makeOperator(cs, kOpParen, {&$2}), $1, $3, $1); }
    | VARIABLE
    | NUMBER
    | FUNCTION '(' opt_expr ')'         { $$ = placed(makeCall(cs, $1.value, $3), $1, $4, $1); }
    ;

%%

// "syntax error", explained by what the parser found and what it expected.
static int yyreport_syntax_error(const yypcontext_t* context, CompilerState& cs) {
    yysymbol_kind_t expected[YYNTOKENS];
    int count = yypcontext_expected_tokens(context, expected, YYNTOKENS);
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k) names.emplace_back(yysymbol_name(expected[k]));
    ExplainedSyntaxError error = ExplainSyntaxError(cs, names);
    ReportSyntaxError(cs, error.detail, error.where);
    return 0;
}

namespace tessel {

int ParseProgram(CompilerState& cs) {
    return tessel_yyparse(cs) == 0 ? 0 : 1;
}

}  // namespace tessel
